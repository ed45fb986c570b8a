// The 80 x 30 text screen: a character and a colour per cell, a cursor,
// scrolling, edited line input, and a copy of every finished line on stdout.
#include <cstdio>
#include <cstring>

#include "platform/core/state.h"
#include "platform/platform.h"
#include "platform/setup.h"

namespace platform {

namespace internal {

// A grid of character and colour cells in pc holds the screen, and RenderTextScreen turns it into
// pixels on demand. WriteChar is the way in for text: printable codes pass through PutCode, which
// fills a cell, copies the code to the echo buffer and moves the cursor. The echo buffer follows
// program lines, not screen rows, so a newline sends it to stdout while a wrap at the right edge
// does not. ReadLine builds on the same path, so typed text is echoed too and erasing must undo
// both grid and buffer.
constexpr int kCellWidth = kScreenWidth / kTextColumns;  // 8 pixels
constexpr int kCellHeight = kScreenHeight / kTextRows;   // 16 pixels: font rows doubled
constexpr int kDefaultTextColour = 7;
constexpr int kTabWidth = 8;

// Printable codes get their own two-byte slot, whose second byte stays zero from static
// initialisation, so a returned pointer stays valid after later calls.
const char* PlainText(unsigned char code) {
  static char ascii[128][2];
  if (code >= 32 && code < 127) {
    ascii[code][0] = static_cast<char>(code);
    return ascii[code];
  }
  switch (code) {
    case 0x04:
      return "\u2666";  // diamond
    case 0x7F:
      return "\u0394";  // the house glyph stands for Delta
    case 0x81:
      return "\u00FC";
    case 0x84:
      return "\u00E4";
    case 0x8E:
      return "\u00C4";
    case 0x94:
      return "\u00F6";
    case 0x99:
      return "\u00D6";
    case 0x9A:
      return "\u00DC";
    case 0x82:
      return "\u00E9";
    case 0xE1:
      return "\u00DF";  // beta
    case 0xE4:
      return "\u03A3";
    case 0xE5:
      return "\u03C3";
    case 0xE6:
      return "\u00B5";
    case 0xEE:
      return "\u03B5";
    case 0xF1:
      return "\u00B1";
    case 0xF8:
      return "\u00B0";
    case 0xFD:
      return "\u00B2";
    default:
      return "?";
  }
}

// Inverse of PlainText, giving -1 when there is no code. Some code points share one: 0x0394 and
// 0x2302 both give 0x7F. A code added to one table needs its entry in the other.
int CodeFromUnicode(uint32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  struct Pair {
    uint32_t unicode;
    int code;
  };
  static const Pair kPairs[] = {
      {0x2666, 0x04}, {0x0394, 0x7F}, {0x2302, 0x7F}, {0x00FC, 0x81}, {0x00E4, 0x84},
      {0x00C4, 0x8E}, {0x00F6, 0x94}, {0x00D6, 0x99}, {0x00DC, 0x9A}, {0x00E9, 0x82},
      {0x00DF, 0xE1}, {0x03B2, 0xE1}, {0x03A3, 0xE4}, {0x03C3, 0xE5}, {0x00B5, 0xE6},
      {0x03BC, 0xE6}, {0x03B5, 0xEE}, {0x00B1, 0xF1}, {0x00B0, 0xF8}, {0x00B2, 0xFD},
  };
  for (const Pair& pair : kPairs) {
    if (pair.unicode == codePoint) return pair.code;
  }
  return -1;
}

// Writes the newline even when the buffer is empty, so a blank line on the screen is a blank line
// on stdout.
void EndEchoLine() {
  for (int i = 0; i < pc.echoLength; ++i) std::fputs(PlainText(pc.echoLine[i]), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  pc.echoLength = 0;
}

void FlushEchoLine() {
  if (pc.echoLength > 0) EndEchoLine();
}

// Buffered echo text is dropped here, not written; a caller that wants it on stdout flushes first.
void ResetTextScreen() {
  pc.textColour = kDefaultTextColour;
  pc.stdoutEcho = true;
  pc.echoLength = 0;
  std::memset(pc.textChars, ' ', sizeof pc.textChars);
  std::memset(pc.textColours, kDefaultTextColour, sizeof pc.textColours);
  pc.cursorColumn = 0;
  pc.cursorRow = 0;
}

// Needs room for kScreenWidth * kScreenHeight bytes, one colour index per pixel; the background is
// always index 0.
void RenderTextScreen(uint8_t* out) {
  std::memset(out, 0, static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const unsigned char code = static_cast<unsigned char>(pc.textChars[row][column]);
      if (code == ' ') continue;
      const uint8_t* glyph = FontGlyph(code);
      const uint8_t colour = pc.textColours[row][column];
      // Row 2, column 3 starts at 2 * 16 * 640 + 3 * 8 = 20504.
      uint8_t* cell = out + row * kCellHeight * kScreenWidth + column * kCellWidth;
      for (int line = 0; line < kCellHeight; ++line) {
        const uint8_t bits = glyph[line / 2];
        uint8_t* pixel = cell + line * kScreenWidth;
        for (int bit = 0; bit < kCellWidth; ++bit) {
          // The highest bit is the leftmost pixel.
          if ((bits >> (7 - bit)) & 1) pixel[bit] = colour;
        }
      }
    }
  }
  // The cursor: an underline in the current colour.
  if (pc.cursorRow < kTextRows && pc.cursorColumn < kTextColumns) {
    uint8_t* cell = out + pc.cursorRow * kCellHeight * kScreenWidth + pc.cursorColumn * kCellWidth;
    for (int line = kCellHeight - 2; line < kCellHeight; ++line) {
      std::memset(cell + line * kScreenWidth, pc.textColour, kCellWidth);
    }
  }
}

}  // namespace internal

using internal::pc;

namespace {

// The ranges overlap, hence memmove. Both arrays must move together or characters lose their
// colours; the freed row takes the current colour.
void ScrollUp() {
  std::memmove(pc.textChars[0], pc.textChars[1], sizeof pc.textChars - sizeof pc.textChars[0]);
  std::memmove(pc.textColours[0], pc.textColours[1],
               sizeof pc.textColours - sizeof pc.textColours[0]);
  std::memset(pc.textChars[kTextRows - 1], ' ', kTextColumns);
  std::memset(pc.textColours[kTextRows - 1], pc.textColour, kTextColumns);
}

void NewRow() {
  pc.cursorColumn = 0;
  if (pc.cursorRow == kTextRows - 1) {
    ScrollUp();
  } else {
    ++pc.cursorRow;
  }
}

void EchoCode(unsigned char code) {
  if (!pc.stdoutEcho) return;
  if (pc.echoLength == internal::kEchoCapacity) {
    // A very long line goes out in pieces rather than being cut.
    for (int i = 0; i < pc.echoLength; ++i) std::fputs(internal::PlainText(pc.echoLine[i]), stdout);
    // No newline goes out here, so the pieces join into one line on stdout.
    pc.echoLength = 0;
  }
  pc.echoLine[pc.echoLength++] = code;
}

void PutCode(unsigned char code) {
  pc.textChars[pc.cursorRow][pc.cursorColumn] = static_cast<char>(code);
  pc.textColours[pc.cursorRow][pc.cursorColumn] = static_cast<uint8_t>(pc.textColour);
  EchoCode(code);
  // Wrapping at once keeps the cursor inside the grid for the next write: after column 79 it
  // stands at column 0 of the next row, scrolled if need be.
  if (++pc.cursorColumn == kTextColumns) NewRow();
}

// Takes back the last character typed into a line being read.
void EraseLastChar() {
  // At column 0 the last character sits at the end of the row above, because PutCode wrapped after
  // it.
  if (pc.cursorColumn > 0) {
    --pc.cursorColumn;
  } else if (pc.cursorRow > 0) {
    --pc.cursorRow;
    pc.cursorColumn = kTextColumns - 1;
  }
  pc.textChars[pc.cursorRow][pc.cursorColumn] = ' ';
  if (pc.echoLength > 0) --pc.echoLength;
  MarkDirty();
}

}  // namespace

// The mask keeps the index within the palette only while kColourCount is a power of two.
void SetTextColour(int colour) { pc.textColour = colour & (kColourCount - 1); }
int TextColour() { return pc.textColour; }

void WriteChar(char c) {
  internal::EnsureOpen();
  const unsigned char code = static_cast<unsigned char>(c);
  switch (code) {
    case '\0':
    case '\a':
      return;
    case '\n':
      if (pc.stdoutEcho) internal::EndEchoLine();
      NewRow();
      internal::NoteLineEnd();
      break;
    case '\r':
      pc.cursorColumn = 0;
      break;
    case '\b':
      if (pc.cursorColumn > 0) --pc.cursorColumn;
      break;
    case '\t':
      // Writes at least one space: from column 5 three, from column 8 eight. From column 78 two,
      // as the wrap to column 0 ends the loop.
      do {
        PutCode(' ');
      } while (pc.cursorColumn % internal::kTabWidth != 0);
      break;
    default:
      PutCode(code);
  }
  MarkDirty();
}

void WriteText(const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p != '\0'; ++p) WriteChar(*p);
}

void ClearTextScreen() {
  // An unfinished line still reaches stdout, ended with a newline, before its cells are wiped.
  if (pc.stdoutEcho) internal::FlushEchoLine();
  std::memset(pc.textChars, ' ', sizeof pc.textChars);
  std::memset(pc.textColours, pc.textColour, sizeof pc.textColours);
  pc.cursorColumn = 0;
  pc.cursorRow = 0;
  MarkDirty();
}

int TextCursorColumn() { return pc.cursorColumn; }
int TextCursorRow() { return pc.cursorRow; }

char TextCharAt(int column, int row) {
  if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return ' ';
  return pc.textChars[row][column];
}

uint8_t TextColourAt(int column, int row) {
  if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return 0;
  return pc.textColours[row][column];
}

void ReadLine(char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  // One byte is kept for the terminator; with capacity 1 the limit is 0 and only Enter has an
  // effect.
  const int limit = capacity - 1 < kLineCapacity ? capacity - 1 : kLineCapacity;
  int length = 0;
  buffer[0] = '\0';
  for (;;) {
    const int key = ReadKey();
    if (key == 0) {
      // Left unread, a scan code such as 72 would be taken for a typed 'H'.
      ReadKey();  // the scan code of an extended key, which editing ignores
      continue;
    }
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (length > 0) {
        --length;
        EraseLastChar();
      }
      continue;
    }
    if (key == kKeyEscape) {
      while (length > 0) {
        --length;
        EraseLastChar();
      }
      continue;
    }
    // Characters beyond the limit are ignored, yet Backspace, Escape and Enter still work since
    // they are handled above. Each accepted key fills exactly one cell, which EraseLastChar relies
    // on.
    if (key < 32 || length >= limit) continue;
    buffer[length++] = static_cast<char>(key);
    WriteChar(static_cast<char>(key));
  }
  buffer[length] = '\0';
  WriteChar('\n');
}

void SetStdoutEcho(bool on) {
  // Keeps the buffer empty while echo is off, so old text cannot surface when it is turned on
  // again.
  if (!on) pc.echoLength = 0;
  pc.stdoutEcho = on;
}

}  // namespace platform
