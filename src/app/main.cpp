// orbicand: the interactive console tool.
#include "app/driver.h"

int main() { return orbicand::RunLoop(orbicand::ProcessTerminal()); }
