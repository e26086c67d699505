#include "batch/JobMemory.h"

#include <gtest/gtest.h>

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

TEST(JobMemory, AvailableMemoryIsKnownOnLinux)
{
    EXPECT_GT(AvailableMemoryBytes(), 0);
}

}  // namespace
}  // namespace batch
