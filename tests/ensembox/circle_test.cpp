// The disks' circle from its table against the platform's ellipse of the same
// bounding box, pixel for pixel, inside the clip, across its edges and the screen's.
#include <cstring>
#include <vector>

#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

std::vector<uint8_t> Picture() {
  return std::vector<uint8_t>(
      platform::Pixels(), platform::Pixels() + platform::kScreenWidth * platform::kScreenHeight);
}

TEST(EnsemboxCircle, GivesTheEllipsesPixels) {
  testing::FreshRun();
  struct Clip {
    int x1, y1, x2, y2;
  };
  const Clip clips[] = {{0, 0, 639, 479}, {100, 100, 200, 150}, {300, 200, 300, 200}, {5, 5, 2, 2}};
  for (const Clip& clip : clips) {
    for (int radius : {kParticleRadius, 3}) {
      for (int x : {-6, -4, 0, 3, 95, 99, 100, 104, 150, 196, 200, 205, 300, 634, 639, 645}) {
        for (int y : {-6, 0, 4, 96, 100, 103, 125, 146, 150, 155, 200, 475, 479, 484}) {
          SCOPED_TRACE(::testing::Message() << clip.x1 << " " << radius << " " << x << " " << y);
          for (int origin : {0, 7}) {
            platform::ClearPixels(3);
            SetViewOrg(origin, 0);
            SetClipRgn(clip.x1, clip.y1, clip.x2, clip.y2);
            // An index past the palette's is cut as the ellipse cuts it.
            SetColor(origin == 0 ? kWhite : 17);
            Ellipse(x - origin - radius, y - radius, x - origin + radius, y + radius);
            const std::vector<uint8_t> ellipse = Picture();
            platform::ClearPixels(3);
            Circle(x - origin, y, radius);
            ASSERT_EQ(Picture(), ellipse);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ensembox
