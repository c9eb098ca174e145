#pragma once

// Focus rings mark where the keyboard is, so they show only while the keyboard is in use: from
// a key press until the next press of a pointer or a touch, as desktop toolkits do. A control
// that took the focus from a click draws no ring; the next key press brings the rings back.

namespace quorindal {

// Whether focus rings show now (true until the first pointer press). The first call starts
// watching the application's input; the focused widget repaints when the answer changes.
bool voFocusRingsShown();

}  // namespace quorindal
