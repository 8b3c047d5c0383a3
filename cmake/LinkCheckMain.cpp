// The program of a link check (cmake/KezLibrary.cmake): never run. Every object of one library is linked beside it
// with only the libraries below that one, so the link fails on any symbol the library takes from above.
int main() { return 0; }
