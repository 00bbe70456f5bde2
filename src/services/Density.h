#pragma once

namespace Tandrel::Helper {

// Screen density in dots per inch, as the platform reports it.
float GetDPI();

} // namespace Tandrel::Helper
