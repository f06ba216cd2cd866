// orbicand: the interactive console tool.
#include "console/driver.h"

int main() { return orbicand::RunLoop(orbicand::ProcessTerminal()); }
