#pragma once
// The generated data's sample car and truck models.
inline constexpr const char* kCarModel = "data/models/vehicles/sample_car.POD";
inline constexpr const char* kTruckModel = "data/models/vehicles/sample_truck.POD";
