#include "host/log/Log.h"

int main(int argc, char** argv) {
    Host::Log::Info("kestrine: nothing to run yet");
    return 0;
}
