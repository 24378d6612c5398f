// The program of the layer link check (src/CMakeLists.txt): nothing runs; linking it with one
// layer's whole library and the layers below is the check.
int main() { return 0; }
