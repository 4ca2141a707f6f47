// The program's entry point.

#include "ui/qt/application.h"

int main(int argc, char** argv) {
  return quilvarden::RunApplication(argc, argv);
}
