// Pictures of what users see, compared with approved ones kept in tests/data/golden/<name>.png.
//
// A test draws a control or a page in a known state at a fixed size on the offscreen platform and asks whether the
// picture matches the approved one: every pixel within Tolerance in each colour channel, at most MaxPixels beyond
// it. A mismatch (or no approved picture yet) fails, writing the new picture and a picture of the differences
// (the approved one faded, the differing pixels red) into the output folder and naming both. Approving what was
// drawn is one command: scripts/approve-golden.sh [NAME...] copies the new pictures over the approved ones
// (KEZ_GOLDEN_APPROVE=1 makes the tests write them straight into tests/data/golden/ instead).
// The output folder: $KEZ_GOLDEN_OUT, else kez-golden-out in the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace Golden {
QString ApprovedPath(const QString& Name);
QString OutputDir();
::testing::AssertionResult Matches(const QImage& Picture, const QString& Name, int Tolerance = 24, int MaxPixels = 0);
}  // namespace Golden

#define EXPECT_MATCHES_GOLDEN(Picture, Name) EXPECT_TRUE(Golden::Matches((Picture), (Name)))
