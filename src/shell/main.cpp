#include "shell/shell.h"

int main(int argc, char** argv) { return nuvel::shell::run_app(argc, argv); }
