#include <iostream>

int main() {
    std::cout << "querylathe" << std::endl;
    return 1;
}
