# The two commands of the README:
#   make run   installs what is missing, builds, starts Quorvel on the embedded database
#   make test  installs what is missing, builds, runs every test through CTest
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test setup configure build clean package package-check

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting under xvfb-run."; \
	  xvfb-run -a $(BUILD)/app/quorvel $(ARGS); \
	else \
	  $(BUILD)/app/quorvel $(ARGS); \
	fi

test: build
	bash scripts/test.sh $(BUILD) $(JOBS)

setup:
	bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The Debian package (build/quorvel_<version>_<arch>.deb), and its check: lintian, install,
# a start of the installed program on a new school, removal.
package: build
	cmake --build $(BUILD) --target package

package-check: build
	bash scripts/package-check.sh $(BUILD)

clean:
	rm -rf $(BUILD)
