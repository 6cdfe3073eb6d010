#pragma once

// Pages the toolkit's print dialog sends "to a file" reach the user's file through the program's
// file writer, as every file the program writes: the toolkit writes them into a private scratch
// folder, and once its job has finished they are put under the chosen name whole, the earlier
// file's owner, group, mode and link kept, a write-protected file refused, never a part left.

namespace tavelon::ui {

// Makes every later print job of the toolkit's file printer go that way (once per process; a
// second call does nothing). A file that cannot be written is told in a message box.
void printFilesThroughWriter();

} // namespace tavelon::ui
