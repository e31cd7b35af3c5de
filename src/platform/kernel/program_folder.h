// The program's folder as its working folder. The program finds its data
// (input/, airports/, docs/, output/) and writes its log relative to the
// working folder. On Windows the folder of vora.exe becomes the working
// folder at start, so that a shortcut with another "Start in" folder still
// finds them. On Linux the program keeps running from the folder it is
// started in (scripts/run and the tests start it in its demo folder).
#pragma once

namespace ovr
{

// True when the working folder is the program's folder now; false when it
// could not be made so (the working folder is then left as it was).
bool enterProgramFolder();

} // namespace ovr
