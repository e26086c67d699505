/*
 * Checks OutputNames::Claim, which turns a requested path, a sheet index and a sheet count into an
 * output path and remembers every path it has handed out. Each case uses a fresh OutputNames, so
 * claims within a case share that memory and claims in other cases do not.
 */
#include "output/OutputNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call to Claim: the requested path, the zero-based sheet index, the number of sheets and the
// path expected back.
struct Claim {
    const char* path;
    int index;
    int count;
    const char* expected;
};

TEST(OutputNames, NamesSheetsAndNeverHandsOutAPathTwice)
{
    // Indexes count from 0 but print from 1, padded to the digits of the count, so index 6 of 100
    // is -007. A taken name gets (2), (3) and so on, skipping any already claimed. Paths that
    // differ only by // or /./ collide, while another folder is free.
    const struct {
        const char* name;
        std::vector<Claim> claims;
    } cases[] = {
        {"one contact keeps the plain name", {{"/o/john.bmp", 0, 1, "/o/john.bmp"}}},
        {"several contacts are numbered from 1",
         {{"/o/a.bmp", 0, 3, "/o/a-1.bmp"}, {"/o/a.bmp", 2, 3, "/o/a-3.bmp"}}},
        {"numbers are zero-padded to the width of the count",
         {{"/o/a.bmp", 0, 12, "/o/a-01.bmp"}, {"/o/a.bmp", 11, 12, "/o/a-12.bmp"},
          {"/o/b.bmp", 99, 100, "/o/b-100.bmp"}, {"/o/b.bmp", 6, 100, "/o/b-007.bmp"}}},
        {"repeats get (2), (3), ...",
         {{"/o/john.bmp", 0, 1, "/o/john.bmp"}, {"/o/john.bmp", 0, 1, "/o/john (2).bmp"},
          {"/o/john.bmp", 0, 1, "/o/john (3).bmp"}}},
        {"a name already taken by a source of that name is skipped",
         {{"/o/john (2).bmp", 0, 1, "/o/john (2).bmp"}, {"/o/john.bmp", 0, 1, "/o/john.bmp"},
          {"/o/john.bmp", 0, 1, "/o/john (3).bmp"}}},
        {"numbered sheets collide like any other",
         {{"/o/a-1.bmp", 0, 1, "/o/a-1.bmp"}, {"/o/a.bmp", 0, 2, "/o/a-1 (2).bmp"},
          {"/o/a.bmp", 1, 2, "/o/a-2.bmp"}}},
        {"two spellings of one folder collide",
         {{"/o//x.bmp", 0, 1, "/o//x.bmp"}, {"/o/./x.bmp", 0, 1, "/o/./x (2).bmp"}}},
        {"same name in other folders is free",
         {{"/o/x.bmp", 0, 1, "/o/x.bmp"}, {"/p/x.bmp", 0, 1, "/p/x.bmp"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        output::OutputNames names;
        for (const Claim& claim : test.claims)
            EXPECT_EQ(names.Claim(QString::fromUtf8(claim.path), claim.index, claim.count),
                      QString::fromUtf8(claim.expected));
    }
}

TEST(OutputNames, NumbersComeBeforeTheFormatsSuffix)
{
    // Built with ".pdf", so the sheet number and the (2) go before ".pdf".
    output::OutputNames names(QStringLiteral(".pdf"));
    EXPECT_EQ(names.Claim(QStringLiteral("/o/team.pdf"), 1, 3), QStringLiteral("/o/team-2.pdf"));
    EXPECT_EQ(names.Claim(QStringLiteral("/o/team.pdf"), 1, 3), QStringLiteral("/o/team-2 (2).pdf"));
    EXPECT_EQ(names.Claim(QStringLiteral("/o/john.pdf"), 0, 1), QStringLiteral("/o/john.pdf"));
    EXPECT_EQ(names.Claim(QStringLiteral("/o/john.pdf"), 0, 1), QStringLiteral("/o/john (2).pdf"));
}

}  // namespace
