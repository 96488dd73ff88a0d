#pragma once

#include <QKeyEvent>
#include <memory>
#include <vector>

namespace ui {

// Key presses held to be given to a window later, in the order they were typed.
using TypedKeys = std::vector<std::unique_ptr<QKeyEvent>>;

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// The character code a key press types, as the windows' key procedures see it: Enter 13,
// Backspace 8, Escape 27, any other typed character its code; 0 for keys that type nothing
// (arrows, function keys, modifiers).
int KeyAsciiOf(const QKeyEvent& event);

// Offers a key press to a KeyPress procedure, which sets keyAscii to 0 to swallow the key;
// tells whether it did.
template <typename KeyPress>
bool SwallowedBy(const QKeyEvent& event, KeyPress&& keyPress) {
    int keyAscii = KeyAsciiOf(event);
    if (keyAscii == 0) return false;
    keyPress(keyAscii);
    return keyAscii == 0;
}

}  // namespace ui
