#pragma once

namespace tl::test {

// Empties the write journal's folder so that a write one test case left unfinished is
// not told at the next case's connection. CTest gives every test a data folder of its
// own (XDG_DATA_HOME); without one this does nothing, so a user's journal is never touched.
void ResetWriteJournal();

} // namespace tl::test
