#ifndef QUIRN__PLUGIN__VERSION_HPP
#define QUIRN__PLUGIN__VERSION_HPP

/* The one place of the version: the build, the factory's class infos and the About text. */
#define QUIRN_VERSION "1.1.2"

#endif
