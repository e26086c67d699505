#include "batch/BatchOptions.h"
#include "batch/JobMemory.h"
#include "page/Stock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace batch {
namespace {

constexpr qint64 kMb = 1024 * 1024;

// One job's need grows with the pixels of a sheet, and a PDF needs little at
// any resolution: the figures measured per added job (130 MB for BMP, 82 MB
// for PNG, 9 MB for PDF at 600 dpi) are covered without a wide margin.
TEST(JobMemory, OneJobsNeedFollowsTheSheetsPixels)
{
    EXPECT_GE(JobMemoryBytes(output::SheetFormat::Bmp, 600), 125 * kMb);
    EXPECT_LE(JobMemoryBytes(output::SheetFormat::Bmp, 600), 160 * kMb);
    EXPECT_GE(JobMemoryBytes(output::SheetFormat::Png, 600), 82 * kMb);
    EXPECT_LE(JobMemoryBytes(output::SheetFormat::Png, 600), 110 * kMb);
    EXPECT_LT(JobMemoryBytes(output::SheetFormat::Png, 300), JobMemoryBytes(output::SheetFormat::Png, 600) / 3);
    EXPECT_EQ(JobMemoryBytes(output::SheetFormat::Pdf, 600), JobMemoryBytes(output::SheetFormat::Pdf, 96));
    EXPECT_LE(JobMemoryBytes(output::SheetFormat::Pdf, 600), 16 * kMb);
}

TEST(JobMemory, JobsThatFitKeepAQuarterFreeAndAtLeastOne)
{
    const struct {
        const char* name;
        int wanted;
        qint64 perJob, available;
        int jobs;
    } cases[] = {
        {"all fit", 4, 100 * kMb, 4000 * kMb, 4},
        {"three quarters of 400 MB hold three", 8, 100 * kMb, 400 * kMb, 3},
        {"not even one fits: one all the same", 8, 100 * kMb, 50 * kMb, 1},
        {"memory not known", 8, 100 * kMb, -1, 8},
        {"nothing wanted is one", 0, 100 * kMb, 4000 * kMb, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobsThatFit(c.wanted, c.perJob, c.available), c.jobs);
    }
}

// One rule for every run: pages on stock are held to the cores and to the
// memory as the six-card sheets are, their need following the stock's page
// (64 jobs of letter-10 PNG pages at 600 dpi took 8.9 GB on two cores, about
// 139 MB a job).
TEST(JobMemory, EveryRunIsHeldToTheCoresAndTheMemory)
{
    const page::Stock* letter = page::FindStock(QStringLiteral("letter-10"));
    ASSERT_NE(letter, nullptr);
    const auto options = [&](bool onStock, output::SheetFormat format, int dpi) {
        BatchOptions o;
        o.format = format;
        o.dpi = dpi;
        if (onStock) {
            o.stock = letter;
            o.fill = Fill::Mixed;
        }
        return o;
    };
    const struct {
        const char* name;
        BatchOptions options;
        int asked, cores;
        qint64 available;
        int jobs;
        const char* why;  // what the reason starts with; empty: none
    } cases[] = {
        {"stock: more jobs than cores", options(true, output::SheetFormat::Png, 600), 64, 2, 64000 * kMb, 2,
         "running 2 jobs instead of the 64 asked for: this machine has 2 cores"},
        {"stock: what the memory holds of letter pages at 600 dpi", options(true, output::SheetFormat::Png, 600), 64,
         64, 1000 * kMb, 4,
         "running 4 jobs instead of the 64 asked for: one job needs about 171 MB for PNG pages at 600 dpi, and "
         "about 1000 MB of memory is free"},
        {"stock: one per core by default", options(true, output::SheetFormat::Bmp, 300), 0, 8, 64000 * kMb, 8, ""},
        {"stock: PDF pages need little", options(true, output::SheetFormat::Pdf, 600), 8, 8, 300 * kMb, 8, ""},
        {"sheet: what the memory holds", options(false, output::SheetFormat::Png, 600), 0, 8, 300 * kMb, 2,
         "running 2 jobs instead of 8, one per core: one job needs about 95 MB for PNG sheets at 600 dpi"},
        {"one asked for", options(true, output::SheetFormat::Png, 600), 1, 8, 10 * kMb, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobChoice choice = ChooseJobs(c.options, c.asked, c.cores, c.available);
        EXPECT_EQ(choice.jobs, c.jobs);
        EXPECT_EQ(choice.why.left(qsizetype(strlen(c.why))).toStdString(), c.why);
        EXPECT_EQ(choice.why.isEmpty(), *c.why == '\0') << choice.why.toStdString();
    }
}

TEST(JobMemory, AvailableMemoryIsKnownOnLinux)
{
    EXPECT_GT(AvailableMemoryBytes(), 0);
}

}  // namespace
}  // namespace batch
