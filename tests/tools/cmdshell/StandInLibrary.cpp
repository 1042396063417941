// A shared library for the stand-in program to map, as the program maps its
// driver library.
extern "C" int StandInLibraryValue()
{
    return 7;
}
