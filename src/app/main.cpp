#include "app/app.h"

int main(int argc, char** argv) { return sg::app::Main(argc, argv); }
