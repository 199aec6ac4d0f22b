// A library that is not the web module: it loads, but has no entry.

#if defined(_WIN32)
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FAKE_EXPORT int kestrava_unrelated_function()
{
    return 7;
}
