// Builds a small catalog in memory and prints it: the shortest tour of the tree API.
#include <iostream>

#include "kelpdll.h"

int main() {
  KelpDocument doc;
  doc.LinkEndChild(new KelpDeclaration("1.0", "UTF-8", ""));
  KelpElement* catalog = doc.LinkEndChild(new KelpElement("catalog"))->ToElement();
  catalog->LinkEndChild(new KelpComment(" two books "));

  const char* titles[] = {"The Kelp Forest", "Tides & Currents"};
  for (int i = 0; i < 2; ++i) {
    KelpElement* book = catalog->LinkEndChild(new KelpElement("book"))->ToElement();
    book->SetAttribute("id", i + 1);
    book->SetDoubleAttribute("price", 12.5 + i);
    KelpElement* title = book->LinkEndChild(new KelpElement("title"))->ToElement();
    title->LinkEndChild(new KelpText(titles[i]));
  }

  doc.Print(stdout, 0);      // the indented layout of SaveFile
  std::cout << doc << "\n";  // the compact layout of the stream operators
  return 0;
}
