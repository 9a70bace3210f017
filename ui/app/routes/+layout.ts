// Every route renders in the web view only: the build is one page shell.
export const ssr = false;
export const prerender = false;
