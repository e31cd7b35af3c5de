#include "platform/kernel/program_folder.h"

namespace ovr
{

bool enterProgramFolder()
{
    return true; // the folder the program is started in is its folder
}

} // namespace ovr
