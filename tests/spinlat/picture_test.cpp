// The flips drawn batch by batch: at low temperature, where most batches flip
// one spin or none, the picture follows the lattice after every batch; and
// the cells are drawn with the pixels of DrawSpin's bars, in the same order,
// on cells of every size and inside a viewport whose clip cuts the lattice.
#include <vector>

#include "support.h"

namespace {

using spinlat::Spin;
using spinlat::state;
using spinlat_test::SetUpLattice;

TEST(SpinlatPicture, FollowsTheLatticeAfterEveryBatchAtLowTemperature) {
  for (int code = 0; code <= 2; ++code) {
    for (int edge : {7, 60}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " edge " << edge);
      SetUpLattice(edge, code, 1.5f, 0.0f);  // all spins -1: flips are rare
      spinlat::DrawLattice();
      int singles = 0;
      for (int batch = 0; batch < 1500; ++batch) {
        const uint64_t before = state.acceptedCount;
        spinlat::AttemptBatch();
        singles += state.acceptedCount - before == 1;
        for (int x = 0; x < edge; ++x) {
          for (int y = 0; y < edge; ++y) {
            ASSERT_EQ(spinlat_test::CellColour(x, y), Spin(x, y) == 1 ? 1 : 14)
                << "batch " << batch << ", cell " << x << "," << y;
          }
        }
      }
      EXPECT_GT(singles, 20);  // batches of a single flip are common here
    }
  }
}

std::vector<uint8_t> Picture() {
  const uint8_t* pixels = platform::Pixels();
  return {pixels, pixels + platform::kScreenWidth * platform::kScreenHeight};
}

// Each cell through DrawSpin's bar, as the picture was drawn before.
void DrawCellsByBars(const int32_t* cells, int count) {
  const int8_t* spin = &state.spin[0][0];
  for (int k = 0; k < count; ++k)
    spinlat::DrawSpin(cells[k] / spinlat::kArraySide - 1, cells[k] % spinlat::kArraySide - 1,
                      spin[cells[k]]);
}

TEST(SpinlatPicture, SamePixelsAsBars) {
  struct Case {
    int edge, code;
    bool viewport;
  };
  // 248: bars of 2 x 2 pixels that overlap their neighbours by one.
  const Case cases[] = {{248, 2, false}, {100, 0, false}, {7, 1, false}, {40, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge " << c.edge << " code " << c.code);
    std::vector<uint8_t> pictures[2];
    for (int way = 0; way < 2; ++way) {
      SetUpLattice(c.edge, c.code, 2.3f, 0.0f);
      spinlat_test::FillRandomInterior();
      if (c.viewport) promptio::SetViewPort(30, 20, 300, 250, true);
      spinlat::DrawLattice();
      if (way == 1) state.showCells = DrawCellsByBars;
      for (int batch = 0; batch < 2000; ++batch) spinlat::AttemptBatch();
      pictures[way] = Picture();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
  }
}

}  // namespace
