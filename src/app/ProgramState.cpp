#include "app/ProgramState.h"

#include "app/UserInterface.h"

ModLumivane modLumivane;

void ResetProgramState()
{
    modLumivane = ModLumivane();
}
