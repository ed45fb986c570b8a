// window_pixel WINDOW-ID X Y...: prints the colour (RRGGBB) of each window
// pixel X Y as the display shows it, for the window tests of the picture's place.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: window_pixel WINDOW-ID X Y [X Y]...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_pixel: cannot open the display\n");
    return 1;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "window_pixel: no window %s\n", argv[1]);
    return 1;
  }
  int code = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
      std::printf("outside\n");
      code = 1;
      continue;
    }
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
      std::printf("unreadable\n");
      code = 1;
      continue;
    }
    std::printf("%06lx\n", XGetPixel(image, 0, 0) & 0xFFFFFFul);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return code;
}
