#pragma once

// The design's Helper.GetDPI and Helper.GetDPIAndroid.
namespace Tandrel::Density {

// Screen density in dots per inch: Android's display metrics on the device, else the
// density the engine reports, unchanged.
float GetDPI();
// The mean of Android's horizontal and vertical densities, queried afresh on every call.
float GetDPIAndroid();

} // namespace Tandrel::Density
