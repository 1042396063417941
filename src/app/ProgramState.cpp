/*
 * Holds the single program-wide state; a reset assigns a freshly default-constructed value.
 */
#include "app/ProgramState.h"

ModLumivane modLumivane;

void ResetProgramState()
{
    modLumivane = ModLumivane();
}
