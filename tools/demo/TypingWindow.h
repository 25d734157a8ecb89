#pragma once
// kezdemo's typing window: one edit control of each kind the programs type into (a single-line
// edit, a multi-line edit, a combo box's edit and a grid cell), for checking that what the
// keyboard types arrives as typed.

#include <string>

namespace demo {

// The characters the check types: every printable ASCII character and a few Latin-1 ones
// (CP1252).
std::string typingText();

// Shows the window at (40, 40) and closes it again. With `robot` the robot clicks each control,
// types the text and ends the line (Enter in the grid's cell), then says what arrived; the
// answer is whether every control holds the text. Without it the window waits for a user (or a
// script) until it closes the window, or `quitAfterSeconds` (at least one) have passed: it
// first prints the screen point of each control on standard output ("kezdemo: typing targets
// X,Y X,Y X,Y X,Y", the grid's cell last), and as the window closes what each control holds,
// one line each as UTF-8 ("edit: ...", "multi-line edit: ...", "combo box: ...", "grid cell:
// ..."); the answer is then true.
bool runTypingWindow(bool onScreen, bool robot, int quitAfterSeconds);

}  // namespace demo
