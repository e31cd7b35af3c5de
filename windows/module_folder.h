// The folder of vora.exe, on Windows only: the working folder the program
// enters at start (program_folder.cpp) and where SimConnect.dll belongs
// (simconnect_loader.cpp). Empty when the system does not say.
#pragma once

#include <string>

namespace ovr
{
std::wstring moduleFolder();
}
