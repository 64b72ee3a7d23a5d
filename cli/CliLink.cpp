#include <iostream>

#include "Cli.h"

// Placeholders until the serial link lands.
int RunReceive(const std::vector<std::string>&) { std::cerr << "not built yet\n"; return 1; }
int RunSend(const std::vector<std::string>&) { std::cerr << "not built yet\n"; return 1; }
int RunFrame(const std::vector<std::string>&) { std::cerr << "not built yet\n"; return 1; }
