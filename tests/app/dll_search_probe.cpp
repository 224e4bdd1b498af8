// A DLL that nothing but the folder a test names holds: the DLL search tests load it by name from there.
extern "C" __declspec(dllexport) int DllSearchProbe() {
    return 1;
}
