// Brightmoor: the program entry. The command line and the environment are not read.
#include "app/Spine.h"

int main() { return RunGame(); }
