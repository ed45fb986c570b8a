// The midpoint walk of an ellipse's outline, shared by the platform's
// DrawEllipse and any table that must give the same pixels.
#pragma once

namespace platform {

// Calls plot4(x, y) for each outline point (x, y >= 0) of one quadrant of the
// ellipse of semi-axes a, b (both > 0), as offsets from its centre.
template <typename Plot4>
constexpr void WalkEllipse(long long a, long long b, Plot4&& plot4) {
  const long long a2 = a * a, b2 = b * b;
  // Region 1: slope above -1, x steps.
  long long x = 0, y = b;
  long long d1 = 4 * b2 - 4 * a2 * b + a2;  // 4 x the midpoint decision
  while (b2 * x <= a2 * y) {
    plot4(x, y);
    if (d1 < 0) {
      d1 += 4 * b2 * (2 * x + 3);
    } else {
      d1 += 4 * b2 * (2 * x + 3) - 8 * a2 * (y - 1);
      --y;
    }
    ++x;
  }
  // Region 2: slope below -1, y steps.
  long long d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    if (d2 > 0) {
      d2 += 4 * a2 * (3 - 2 * y);
    } else {
      d2 += 8 * b2 * (x + 1) + 4 * a2 * (3 - 2 * y);
      ++x;
    }
    --y;
  }
}

}  // namespace platform
