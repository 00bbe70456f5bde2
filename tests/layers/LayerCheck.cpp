// Linked with one layer's library taken whole and the libraries below it, and nothing else:
// a call from that layer to one above it leaves a symbol no library here defines, and the link
// fails. The program itself does nothing.
int main() { return 0; }
