// A program that runs no test, prints nothing and exits 0, as a Wine that
// cannot start the program does: the runner must report it as failed.

int main() { return 0; }
