"""PEP 517 build backend: builds the module with CMake and writes the wheel
(and the source archive: the files git tracks, or the tree without build
output).

It needs only the standard library, cmake and a C++ toolchain, so
`pip install .` works offline with or without build isolation. The wheel
holds the one module maradune_rs (stable ABI, CPython 3.10 and newer) and
its type stubs at the top level of site-packages.

config_settings (pip's --config-settings / -C):
  build-dir   reuse this CMake build directory instead of a temporary one
  build-type  CMake build type, Release by default
  jobs        parallel build jobs (default: CMAKE_BUILD_PARALLEL_LEVEL or 4)
"""

import base64
import hashlib
import io
import os
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile
from pathlib import Path

try:
    import tomllib
except ImportError:  # Python 3.10: tomli, or the copy pip carries
    try:
        import tomli as tomllib
    except ImportError:
        from pip._vendor import tomli as tomllib

SOURCE = Path(__file__).resolve().parent.parent
# The module's limited-API floor (Py_LIMITED_API=0x030A0000): cp310-abi3.
PYTHON_TAG = "cp310"
ABI_TAG = "abi3"


def _project():
    with open(SOURCE / "pyproject.toml", "rb") as f:
        project = tomllib.load(f)["project"]
    project["version"] = (SOURCE / "VERSION").read_text().strip()
    return project


def _dist_name(project):
    return project["name"].replace("-", "_")


def _wheel_tag():
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{PYTHON_TAG}-{ABI_TAG}-{platform}"


def _metadata(project):
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project['description']}",
        f"Requires-Python: {project['requires-python']}",
    ]
    if "license" in project:
        lines.append(f"License: {project['license']['text']}")
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    readme = project.get("readme")
    body = ""
    if readme:
        lines.append("Description-Content-Type: text/markdown")
        body = (SOURCE / readme).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n\n" + body


def _wheel_file():
    return (
        "Wheel-Version: 1.0\n"
        "Generator: maradune_rs build_backend\n"
        "Root-Is-Purelib: false\n"
        f"Tag: {_wheel_tag()}\n"
    )


def _dist_info_files(project):
    """The .dist-info contents but RECORD, as {name: bytes}."""
    return {
        "METADATA": _metadata(project).encode("utf-8"),
        "WHEEL": _wheel_file().encode("utf-8"),
    }


def _run(command, **kwargs):
    print("+", " ".join(str(c) for c in command), file=sys.stderr, flush=True)
    subprocess.run([str(c) for c in command], check=True, **kwargs)


def _build_module(settings, build_dir, staging):
    """Configures, builds and installs the module alone into `staging`."""
    configure = [
        "cmake", "-S", SOURCE, "-B", build_dir,
        f"-DCMAKE_BUILD_TYPE={settings.get('build-type', 'Release')}",
        f"-DPython3_EXECUTABLE={sys.executable}",
        "-DMARADUNE_PYTHON_INSTALL_DIR=.",
        "-DBUILD_TESTING=OFF", "-DMARADUNE_BENCH=OFF", "-DMARADUNE_PYTHON=ON",
    ]
    if shutil.which("ninja") and not (Path(build_dir) / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    _run(configure)
    jobs = settings.get("jobs") or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or "4"
    _run(["cmake", "--build", build_dir, "--target", "maradune_python", "-j", jobs])
    _run(["cmake", "--install", build_dir, "--component", "python", "--prefix", staging])


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(wheel_directory, project, payload):
    """Writes payload ({archive name: bytes}) plus the .dist-info as a wheel."""
    dist = f"{_dist_name(project)}-{project['version']}"
    info = f"{dist}.dist-info"
    files = dict(payload)
    files.update({f"{info}/{n}": d for n, d in _dist_info_files(project).items()})
    record = [_record_line(n, d) for n, d in files.items()] + [f"{info}/RECORD,,"]
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()

    wheel_name = f"{dist}-{_wheel_tag()}.whl"
    with zipfile.ZipFile(Path(wheel_directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as zf:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(entry, data)
    return wheel_name


def _source_files():
    """The files of the source tree: git's list in a checkout, else every
    file outside build output and version control."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=SOURCE, check=True,
                                capture_output=True).stdout.split(b"\0")
        return sorted(p.decode() for p in listed if p and (SOURCE / p.decode()).is_file())
    except (OSError, subprocess.CalledProcessError):
        skip = {".git", "dist", "__pycache__"}
        return sorted(
            p.relative_to(SOURCE).as_posix() for p in SOURCE.rglob("*")
            if p.is_file() and not any(part in skip or part.startswith("build")
                                       for part in p.relative_to(SOURCE).parts))


# PEP 517 hooks.

def get_requires_for_build_sdist(config_settings=None):
    return []


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    root = f"{_dist_name(project)}-{project['version']}"
    name = f"{root}.tar.gz"
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for path in _source_files():
            tar.add(SOURCE / path, arcname=f"{root}/{path}", recursive=False)
        info = tarfile.TarInfo(f"{root}/PKG-INFO")
        data = _metadata(project).encode("utf-8")
        info.size, info.mode = len(data), 0o644
        tar.addfile(info, io.BytesIO(data))
    return name


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    project = _project()
    info = Path(metadata_directory) / f"{_dist_name(project)}-{project['version']}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    for name, data in _dist_info_files(project).items():
        (info / name).write_bytes(data)
    return info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    settings = config_settings or {}
    project = _project()
    with tempfile.TemporaryDirectory(prefix="maradune-wheel-") as scratch:
        build_dir = settings.get("build-dir") or os.path.join(scratch, "build")
        staging = Path(scratch) / "staging"
        _build_module(settings, build_dir, staging)
        payload = {
            p.relative_to(staging).as_posix(): p.read_bytes()
            for p in sorted(staging.rglob("*")) if p.is_file()
        }
    return _write_wheel(wheel_directory, project, payload)
