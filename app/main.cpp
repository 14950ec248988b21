// The game's executable; the engine's runner takes over once it exists.
int main() { return 0; }
