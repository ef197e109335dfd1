// LABEL, the menu program that starts the label programs (placeholder).
int main() { return 0; }
