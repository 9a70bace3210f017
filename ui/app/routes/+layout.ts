import { registerBuiltinStories } from '../frame/stories';

// Every route renders in the web view only: the build is one page shell.
export const ssr = false;
export const prerender = false;

// Started as this module loads. The first screen waits for it, so it shows
// its language's texts and a story from its first frame.
const stories = registerBuiltinStories();
export const load = () => stories;
