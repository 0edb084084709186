// `kestrine`: the game's pieces plugged into the host's run, which owns the
// flags, the content root, the start scene, the headless frames, the summary
// and the exit codes (host/app/AppRun.h). What the game brings is its
// composition (app/GameComposition.h).
#include "app/GameComposition.h"

int main(int argc, char** argv) { return Host::RunApp(argc, argv, Kestrine::GameComposition()); }
