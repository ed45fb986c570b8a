// The program's notes, handed to whichever backend runs it.
#include "platform/note.h"

#include "platform/backend.h"

namespace platform {

void ShowNote(const std::string& text) { backend::ShowNote(text); }

}  // namespace platform
