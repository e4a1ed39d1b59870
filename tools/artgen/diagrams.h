#pragma once
#include <vector>

#include <QImage>

// The circuit diagrams shown beside the circuit selectors: 101-109 for the
// nine rectifier circuits, 201-205 for the five regulated supplies.
std::vector<int> DiagramNumbers();
QImage CircuitDiagram(int number);  // 240 x 136, one bit per pixel
