#pragma once
// Steps shared by the engine's two grid shapes (the forest grid and the ground's height field).
#include <LinearMath/btTransform.h>

// A grid shape's scaling must be positive and finite on every axis (its inverse maps points to the grid).
// True with the inverse written; otherwise false and an error naming the shape in the log.
bool AcceptGridScaling(const char* shapeName, const btVector3& scaling, btVector3* inverse);

// Half size of the box of a grid shape under a transform, centred on the transform's origin:
// |rotation| x scaling x (local box maximum - minimum) / 2, plus the margin on every axis.
btVector3 GridShapeExtent(const btTransform& t, const btVector3& localMin, const btVector3& localMax,
                          const btVector3& scaling, btScalar margin);
