#pragma once
// Kez's notes in the running program: the annotations folder made at start-up, the note file
// of the current data base, the windows' note lookups and edits, the current feature's part in
// a new note, and the file's problems shown to the user.

namespace kez {

// Fills the shell's services and command seams and the note library's hooks.
void registerAnnotations();

}  // namespace kez
