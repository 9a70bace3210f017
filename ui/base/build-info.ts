// Fixed when the interface is built (see vite.config.js).
declare const __NUVEL_BUILD__: { version: string; revision: string; time: string };

export const BUILD_INFO = __NUVEL_BUILD__;
