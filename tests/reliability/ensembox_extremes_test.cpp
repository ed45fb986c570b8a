// ensembox under extreme answers: a displacement width far beyond the box
// still folds every coordinate into it.
#include <gtest/gtest.h>

#include <cmath>

#include "ensembox/engine/engine.h"

namespace {

TEST(EnsemboxExtremes, FoldKeepsEveryCoordinateInTheBox) {
  const struct {
    double t, halfSide;
  } cases[] = {{-5.566166674539299e+23, 21.027833938598633},
               {-6.281874682105645e+32, 21.027833938598633},
               {1.751612122871189e+24, 40.5},
               {5.948084951086056e+22, 40.5},
               {1e300, 1.0},
               {-3.3e38, 8.25}};
  for (const auto& c : cases) {
    const double folded = ensembox::FoldIntoBox(c.t, c.halfSide);
    EXPECT_LE(std::fabs(folded), c.halfSide) << c.t << " in half side " << c.halfSide;
  }
  // Near the box nothing changes: one edge off and exactly on the side.
  EXPECT_NEAR(ensembox::FoldIntoBox(8.4, 8.25), -8.1, 1e-12);
  EXPECT_EQ(ensembox::FoldIntoBox(8.25, 8.25), 8.25);
}

}  // namespace
