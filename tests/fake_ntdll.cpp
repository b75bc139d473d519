// fake_ntdll.cpp -- a library named "ntdll.dll" with the one function the
// engine looks for to tell that it runs under the Windows compatibility layer.
extern "C" const char* wine_get_version()
{
    return "test";
}
