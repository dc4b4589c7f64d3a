// The yardstick of start-up: a C++ program that does nothing, built as
// the program is, so that exec, the dynamic loader and the C++ library's
// own start-up are what it measures.
int main() {
  return 0;
}
