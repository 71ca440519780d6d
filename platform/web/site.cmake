# The site's pages of a web build (platform/targets/web.cmake), with both games made.
make_web_site()
